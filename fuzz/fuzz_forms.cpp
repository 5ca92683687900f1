// Console forms read with both syntaxes, and every value read written back: the query carries
// each value once, so decoding it gives the value again.
#include "formquery.h"
#include "formreader.h"
#include "fuzzinput.h"

#include <QUrl>

namespace {

// For each input, its encoded value must hold none of "&", "#" and "=" and must decode back to the
// original. A list's index must lie between -1 and its size minus one; -1 adds nothing. The
// written query must then form one valid address with no fragment.
void writeBack(const ConsoleForm& form) {
    FormQuery query(QStringLiteral("admin/form.pl?tpl=fuzz"));
    for (const FormInput& input : form.inputs) {
        const QByteArray encoded = FormQuery::encodeValue(input.value);
        require(!encoded.contains('&') && !encoded.contains('#') && !encoded.contains('='),
                "an encoded value holds a query delimiter");
        require(QUrl::fromPercentEncoding(encoded) == input.value,
                "an encoded value does not decode to itself");
        query.add(input.name, input.value);
    }
    for (const FormSelect& select : form.selects) {
        require(select.selected >= -1 && select.selected < select.options.size(),
                "a list's selected option is out of its range");
        if (select.selected >= 0)
            query.add(select.name, select.options.at(select.selected).value);
    }
    const QUrl url = query.url(QStringLiteral("http://console.example/"));
    require(url.isValid() && !url.hasFragment(), "a written form is not one address");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    return 0;
}

// The same bytes are read with the default syntax and with the router's, and each result is
// written back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray page = pageBytes(data, size);
    writeBack(readConsoleForm(page));
    writeBack(readConsoleForm(page, routerFormSyntax()));
    return 0;
}
