/*
 * Reads the console's phone services page into widget values and builds the query that saves them.
 * readServicesPage decodes the page and picks the first form holding a services field. It fills
 * the mode combo from that form's select and maps each known input to a toggle or a text through
 * serviceFields. servicesSubmission walks kSubmissionOrder to send every field back, and
 * servicesView adds whether the page was readable to the widget view.
 */
#include "servicesform.h"

#include "formquery.h"
#include "formreader.h"
#include "pagetext.h"

namespace {

using Kind = ServiceField::Kind;

// The order of the submission's query, as the console's script reads it.
const QStringList kSubmissionOrder = {
    QStringLiteral("absent"),     QStringLiteral("derange"), QStringLiteral("appsort"),
    QStringLiteral("identite"),   QStringLiteral("renvoi"),  QStringLiteral("anonymes"),
    QStringLiteral("transoccup"), QStringLiteral("occup"),   QStringLiteral("instance"),
    QStringLiteral("transinc"),   QStringLiteral("incon"),   QStringLiteral("transrep"),
    QStringLiteral("nonrep"),     QStringLiteral("delai"),   QStringLiteral("mevo_mode"),
    QStringLiteral("mevo_delai")};

// A linear search over serviceFields; it returns null for names the table lacks, the mode field
// among them.
const ServiceField* fieldNamed(const QString& name) {
    for (const ServiceField& field : serviceFields()) {
        if (field.field == name)
            return &field;
    }
    return nullptr;
}

bool holdsServices(const ConsoleForm& form) {
    // The mode select alone, or any input named as the mode or as a services field, marks a form
    // as the services form.
    if (form.select(kModeField))
        return true;
    for (const FormInput& input : form.inputs) {
        if (input.name == kModeField || fieldNamed(input.name))
            return true;
    }
    return false;
}

// The first form of the page holding a services field; forms are cut one after the other, each
// from its "<form" to the first "</form>" after it.
std::optional<ConsoleForm> servicesForm(const QString& page) {
    const QString open = QStringLiteral("<form");
    const QString close = QStringLiteral("</form>");
    qsizetype start = page.indexOf(open);
    if (start < 0) {
        // Fields without a form around them are read where they stand.
        const ConsoleForm whole = readFormFields(page.simplified());
        return holdsServices(whole) ? std::optional(whole) : std::nullopt;
    }
    while (start >= 0) {
        const qsizetype end = page.indexOf(close, start);
        // A form lacking its "</form>" runs to the page's end and is the last one tried.
        const qsizetype stop = end < 0 ? page.size() : end + close.size();
        const ConsoleForm form = readFormFields(page.mid(start, stop - start).simplified());
        if (holdsServices(form))
            return form;
        if (end < 0)
            break;
        // The next form is searched for after this one's end, so a "<form" nested inside it is
        // never cut out on its own.
        start = page.indexOf(open, stop);
    }
    return std::nullopt;
}

ComboContent modeCombo(const ConsoleForm& form) {
    ComboContent combo;
    // Without a mode select the combo stays empty at -1, and positionMode later finds nothing to
    // point to.
    const FormSelect* select = form.select(kModeField);
    if (!select)
        return combo;
    for (const FormOption& option : select->options)
        combo.entries.append({option.text, option.value});
    // A list filled with none marked selected shows its first entry.
    combo.current = select->selected >= 0 ? select->selected : (combo.entries.isEmpty() ? -1 : 0);
    return combo;
}

// An input named like the list positions the list on the entry holding its value, if any.
void positionMode(ComboContent& combo, const QString& value) {
    // No matching entry leaves the list at -1; if several entries hold the value, the last one
    // wins, since the loop does not stop at the first.
    combo.current = -1;
    for (int i = 0; i < combo.entries.size(); ++i) {
        if (combo.entries.at(i).second == value)
            combo.current = i;
    }
}

} // namespace

const QList<ServiceField>& serviceFields() {
    // A static local built on the first call and kept for the program's life, so fieldNamed can
    // hand out pointers into it.
    static const QList<ServiceField> fields = {
        {QStringLiteral("derange"), QStringLiteral("kvRestrictionSortant"), Kind::Toggle},
        {QStringLiteral("appsort"), QStringLiteral("leCode"), Kind::Text},
        {QStringLiteral("transrep"), QStringLiteral("kvNonReponse"), Kind::Toggle},
        {QStringLiteral("nonrep"), QStringLiteral("leNumeroNonReponse"), Kind::Text},
        {QStringLiteral("delai"), QStringLiteral("leDelaiNonReponse"), Kind::Text},
        {QStringLiteral("transoccup"), QStringLiteral("kvOccupation"), Kind::Toggle},
        {QStringLiteral("occup"), QStringLiteral("leNumeroOccupation"), Kind::Text},
        {QStringLiteral("transinc"), QStringLiteral("kvInconditionnel"), Kind::Toggle},
        {QStringLiteral("incon"), QStringLiteral("leNumeroInconditionnel"), Kind::Text},
        {QStringLiteral("mevo_delai"), QStringLiteral("leDelaiRenvoi"), Kind::Text},
        {QStringLiteral("renvoi"), QStringLiteral("kvProtectionRenvois"), Kind::Toggle},
        {QStringLiteral("anonymes"), QStringLiteral("kvRejetAnonyme"), Kind::Toggle},
        {QStringLiteral("identite"), QStringLiteral("kvRestrictionIdentite"), Kind::Toggle},
        {QStringLiteral("absent"), QStringLiteral("kvAbsent"), Kind::Toggle},
        {QStringLiteral("instance"), QStringLiteral("kvInstance"), Kind::Toggle},
    };
    return fields;
}

FormWidgetNames servicesWidgetNames() {
    FormWidgetNames names;
    for (const ServiceField& field : serviceFields())
        (field.kind == Kind::Toggle ? names.toggles : names.texts).append(field.widget);
    names.combos = {kModeWidget};
    return names;
}

ServicesPage readServicesPage(const QByteArray& bytes) {
    ServicesPage page;
    const std::optional<ConsoleForm> form = servicesForm(decodePage(bytes));
    // When no form qualifies, the page stays unreadable with empty widgets.
    if (!form)
        return page;
    page.readable = true;
    ComboContent mode = modeCombo(*form);
    for (const FormInput& input : form->inputs) {
        if (input.name == kModeField) {
            // Inputs are taken in page order, so a later mode input overrides both the select's
            // choice and earlier inputs.
            positionMode(mode, input.value);
        } else if (const ServiceField* field = fieldNamed(input.name)) {
            if (field->kind == Kind::Toggle)
                page.widgets.toggles.insert(
                    field->widget, input.type == QLatin1String("checkbox") && input.checked);
            else
                page.widgets.texts.insert(field->widget, input.value);
        }
    }
    // The combo is inserted even when the form has no mode select, as an empty list at -1.
    page.widgets.combos.insert(kModeWidget, mode);
    return page;
}

FormQuery servicesSubmission(const FormWidgets& widgets) {
    FormQuery query(QStringLiteral("admin/tel/adminservice_valid.pl"));
    for (const QString& name : kSubmissionOrder) {
        if (name == kModeField) {
            // The mode is sent as a position, not as its option value: with entries a and b and b
            // current, mevo_mode is 1.
            query.add(name, widgets.combos.value(kModeWidget).current);
            continue;
        }
        // Every name in kSubmissionOrder other than the mode appears in serviceFields, so a field
        // is found for each.
        const ServiceField* field = fieldNamed(name);
        if (field->kind == Kind::Toggle)
            query.add(name, widgets.toggles.value(field->widget) ? name : QString());
        else
            query.add(name, widgets.texts.value(field->widget));
    }
    return query;
}

QJsonObject servicesView(const ServicesPage& page) {
    QJsonObject view = formWidgetsView(page.widgets, servicesWidgetNames());
    view.insert(QStringLiteral("pServices"), page.readable);
    return view;
}
