// The catalog's name search (CATA_FIND): shallow and deep, its order, the empty name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/catalog_fixture.h"

namespace kztest {
namespace {

using Lines = std::vector<std::string>;
using rec::Label;
using rec::Log;

// ---- name search -----------------------------------------------------------------------------

class CatalogFindTest : public CatalogTest {
protected:
    // root { btn(1), menu { btn(2), Button }, item }
    void SetUp() override {
        CatalogTest::SetUp();
        root = NamedCatalog("root");
        first = Element("btn1");
        Name(first, "btn");
        Attach(first, root);
        menu = NamedCatalog("menu");
        Attach(menu, root);
        nested = Element("btn2");
        Name(nested, "btn");
        Attach(nested, menu);
        upper = NamedWidget("Button");
        Attach(upper, menu);
        Attach(NamedWidget("item"), root);
    }
    Handle* Find(bool deep, const char* name) { return H(Cata(root, CATA_FIND, deep, W(name))); }

    Handle* root = nullptr;
    Handle* first = nullptr;
    Handle* menu = nullptr;
    Handle* nested = nullptr;
    Handle* upper = nullptr;
};

TEST_F(CatalogFindTest, FindsByExactName) {
    struct Case {
        bool deep;
        const char* name;
        const char* expected;  // label, or nullptr
    };
    const Case cases[] = {
        {false, "btn", "btn1"},       // direct children only
        {true, "btn", "btn2"},        // the latest child subtree wins
        {false, "Button", nullptr},   // inside a nested catalog
        {true, "Button", "Button"},
        {true, "button", nullptr},    // letter case matters
        {true, "bt", nullptr},        // same bytes, same length
        {true, "btnx", nullptr},
        {true, "menu", "menu"},       // a catalog child is itself a candidate
        {true, "root", nullptr},      // the receiving catalog's own name is never compared
        {true, "", nullptr},          // every element here has a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.deep ? " deep" : " shallow"));
        Handle* hit = Find(c.deep, c.name);
        if (c.expected) {
            EXPECT_EQ(Label(hit), c.expected);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
    EXPECT_EQ(Cata(root, CATA_FIND, 1, 0), 0) << "null name";
}

TEST_F(CatalogFindTest, SearchesLaterChildrenFirstAndAChildBeforeItsContents) {
    Log().Clear();
    EXPECT_EQ(Find(true, "nothing"), nullptr);
    EXPECT_EQ(Log().Lines({"ELEM_GET_NAME"}),
              Lines({"item ELEM_GET_NAME", "Button ELEM_GET_NAME"}))
        << "recording widgets log their name queries; the plain elements and catalogs do not";
}

TEST_F(CatalogFindTest, EmptyNameFindsAnUnnamedElement) {
    Handle* unnamed = Element("unnamed");
    Attach(unnamed, menu);
    EXPECT_EQ(Find(true, ""), unnamed);
}

}  // namespace
}  // namespace kztest
