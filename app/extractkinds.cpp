#include "extractcommand.h"

#include "pageextract.h"
#include "routerviews.h"

// Each subsystem's table, joined once. A new subsystem adds its line here.
ExtractKinds allExtractKinds() {
    ExtractKinds kinds;
    kinds += accountPageExtractKinds();
    kinds += routerExtractKinds();
    return kinds;
}
