#include "extractcommand.h"

#include "pageextract.h"

// Each subsystem's table, joined once. A new subsystem adds its line here.
ExtractKinds allExtractKinds() {
    ExtractKinds kinds;
    kinds += accountPageExtractKinds();
    return kinds;
}
