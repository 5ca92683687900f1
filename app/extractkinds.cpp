#include "extractcommand.h"

#include "emailextract.h"
#include "notifyextract.h"
#include "pageextract.h"
#include "phoneextract.h"
#include "routerviews.h"
#include "televisionviews.h"
#include "toolextract.h"

// Each subsystem's table, joined once. A new subsystem adds its line here.
ExtractKinds allExtractKinds() {
    ExtractKinds kinds;
    kinds += accountPageExtractKinds();
    kinds += routerExtractKinds();
    kinds += toolExtractKinds();
    kinds += notifyExtractKinds();
    kinds += phoneExtractKinds();
    kinds += televisionExtractKinds();
    kinds += emailExtractKinds();
    return kinds;
}
