// Qt 6's widgets doing widgets_bench's work: a 1000 x 600 window of N labels nested in the
// same shape (blocks of 10 x 10 labels of 100 x 20, ten blocks to a group, groups stacked
// down the root), shown on the offscreen platform, whose backing store paints into an image.
//   first:  building the tree, showing the window and the expose's paint of all of it;
//   second: one label in view gets a new text, and the posted update request repaints the
//           region that invalidated, through the window's repaint manager.
// Prints one line per size: "qt N first_ms second_ms", the first the best of its
// repetitions, the second the best mean of ten batches of 200 changes.
// Usage: qt_labels [N...] (1000 10000 100000 when none is given).
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QWidget>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A label that counts its paints: the benchmark checks that each frame painted what it times.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QLabel::paintEvent(e);
    }
};

struct Tree {
    QWidget* root = nullptr;
    CountingLabel* watched = nullptr;  // label 55, in view
};

Tree Build(int n) {
    Tree t;
    t.root = new QWidget;
    t.root->setFixedSize(1000, 600);
    const int perBlock = 100, perGroup = 1000;
    for (int g = 0; g * perGroup < n; ++g) {
        auto* group = new QWidget(t.root);
        group->setGeometry(0, g * 2000, 1000, 2000);
        for (int b = 0; b < 10 && g * perGroup + b * perBlock < n; ++b) {
            auto* block = new QWidget(group);
            block->setGeometry(0, b * 200, 1000, 200);
            for (int i = 0; i < perBlock && g * perGroup + b * perBlock + i < n; ++i) {
                const int k = g * perGroup + b * perBlock + i;
                const QString text = QStringLiteral("Label %1").arg(k);
                QLabel* label;
                if (k == 55) {
                    t.watched = new CountingLabel(text, block);
                    label = t.watched;
                } else {
                    label = new QLabel(text, block);
                }
                label->setGeometry((i % 10) * 100, (i / 10) * 20, 100, 20);
            }
        }
    }
    return t;
}

// Delivers what is pending until the watched label has painted more than `before` times;
// false when it never does.
bool PumpUntilPainted(const Tree& t, int before) {
    for (int spins = 0; spins < 100000; ++spins) {
        QCoreApplication::processEvents();
        if (t.watched->paints > before) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    for (int n : sizes) {
        if (n < 56) {
            fprintf(stderr, "qt_labels: %d labels: at least 56 are needed\n", n);
            return 1;
        }
        const int firstReps = n >= 100000 ? 3 : 10;
        double first = 1e300, second = 1e300;
        for (int rep = 0; rep < firstReps; ++rep) {
            const auto start = Clock::now();
            Tree t = Build(n);
            t.root->show();
            if (!PumpUntilPainted(t, 0)) {
                fprintf(stderr, "qt_labels: the first frame did not paint\n");
                return 1;
            }
            first = std::min(first, Ms(start));
            if (rep == 0) {
                // Settle whatever the first frame left pending, then time text changes.
                for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
                // The mean of a batch of changes, the best of ten batches.
                int flip = 0;
                for (int batch = 0; batch < 10; ++batch) {
                    const int changes = 200;
                    const auto s = Clock::now();
                    for (int i = 0; i < changes; ++i) {
                        const int before = t.watched->paints;
                        t.watched->setText((flip ^= 1) ? QStringLiteral("Changed")
                                                       : QStringLiteral("Label 55"));
                        if (!PumpUntilPainted(t, before)) {
                            fprintf(stderr, "qt_labels: a text change did not repaint\n");
                            return 1;
                        }
                    }
                    second = std::min(second, Ms(s) / changes);
                }
            }
            delete t.root;
            QCoreApplication::processEvents();
        }
        printf("qt %d %.4f %.5f\n", n, first, second);
        fflush(stdout);
    }
    return 0;
}
