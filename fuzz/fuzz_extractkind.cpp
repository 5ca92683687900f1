// One kind of `kivano --extract`: a page reader and the view its window shows, as the program
// runs them on a saved page. Built once per kind: KIVANO_FUZZ_KIND names the kind,
// KIVANO_FUZZ_TABLE the subsystem's table of kinds and KIVANO_FUZZ_TABLE_HEADER its header.
#include "fuzzinput.h"

#include KIVANO_FUZZ_TABLE_HEADER

namespace {

const ExtractKind* fuzzedKind = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    static const ExtractKinds kinds = KIVANO_FUZZ_TABLE();
    fuzzedKind = findExtractKind(kinds, QStringLiteral(KIVANO_FUZZ_KIND));
    require(fuzzedKind && fuzzedKind->viewOfFile, "no page kind " KIVANO_FUZZ_KIND);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzedKind->viewOfFile(pageBytes(data, size));
    return 0;
}
