#include "sample_host.h"

namespace kzsample {

Handle* SampleRoot(Handle* environment) {
    return reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_ROOT, 0, 0));
}

void SampleShowAndFit(Handle* environment, int32_t width, int32_t height) {
    Handle* root = SampleRoot(environment);
    // A root left at 1 by its layout waits for a container it will never have: the host is
    // its container. A layout that says 0 keeps it hidden or disabled.
    if (KZInterface(root, FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0) == TRI_SUPPRESSED)
        KZInterface(root, FAM_ELEM, ELEM_SHOW, 1, 0);
    if (KZInterface(root, FAM_ELEM, ELEM_GET_ENABLE, 0, 0) == TRI_SUPPRESSED)
        KZInterface(root, FAM_ELEM, ELEM_ENABLE, 1, 0);
    KZSize size = {width, height};
    KZInterface(root, FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&size));
}

}  // namespace kzsample
