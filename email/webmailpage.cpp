/*
 * Builds the webmail addresses and the self-posting log-in page. Both addresses are index.php
 * under the base, with a trailing slash ensured first. The page is assembled line by line as UTF-8
 * bytes; every inserted value goes through escaped(), and the submit delay is clamped at zero.
 */
#include "webmailpage.h"

namespace {

// toHtmlEscaped covers <, >, & and the double quote; the single quote is added as &#39;. "O'Neil &
// co" becomes "O&#39;Neil &amp; co".
QByteArray escaped(const QString& value) {
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")).toUtf8();
}

// A base "mail" becomes "mail/"; "mail/" stays as it is.
QString withTrailingSlash(QString base) {
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

} // namespace

QUrl webmailLoginAddress(const QString& webmailBase) {
    return QUrl(withTrailingSlash(webmailBase) + QStringLiteral("index.php"));
}

QUrl webmailLogoutAddress(const QString& webmailBase) {
    return QUrl(withTrailingSlash(webmailBase) + QStringLiteral("index.php?_action=logout"));
}

// "ana@x" gives "ana", a name without "@" is returned whole, and "@x" gives an empty name.
QString webmailLoginName(const QString& userName) {
    const qsizetype at = userName.indexOf(QLatin1Char('@'));
    return at < 0 ? userName : userName.left(at);
}

QByteArray webmailLoginPage(const QUrl& loginAddress, const QString& loginName,
                            const QString& password, const QByteArray& pictureAddress,
                            int submitDelayMs) {
    QByteArray page;
    const auto line = [&page](const QByteArray& text) {
        page += text + '\n';
    };
    line("<html>");
    line("<head>");
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    // The page's own address is a secret of the moment: it is not handed on to the webmail.
    line("<meta name=\"referrer\" content=\"no-referrer\">");
    line("<title>Kivano - Chargement de votre boite mail, veuillez patienter</title>");
    line("</head>");
    line("<body bgcolor=#FFFFFF>");
    line("<table border=\"0\" width=\"100%\" height=\"100%\">");
    line("<tr>");
    line("<td valign=\"middle\" align=\"center\">");
    line("<img src=\"" + escaped(QString::fromLatin1(pictureAddress)) + "\">");
    line("</td>");
    line("</table>");
    line("<form name=\"form\" action=\"" + escaped(loginAddress.toString(QUrl::FullyEncoded)) +
         "\" method=\"post\" accept-charset=\"UTF-8\">");
    line("<input type=\"hidden\" name=\"_action\" value=\"login\" />");
    line("<input type=\"hidden\" name=\"_user\" value=\"" + escaped(loginName) + "\" />");
    line("<input type=\"hidden\" name=\"_pass\" value=\"" + escaped(password) + "\" />");
    line("<input type=\"hidden\" name=\"imageField\" value=\"\" />");
    line("</form>");
    // A negative delay becomes 0: the form posts as soon as the script runs.
    line("<script>setTimeout( 'document.form.submit()', " +
         QByteArray::number(qMax(0, submitDelayMs)) + ")</script>");
    line("</body>");
    line("</html>");
    return page;
}

QByteArray pictureDataAddress(const QByteArray& pngBytes) {
    return "data:image/png;base64," + pngBytes.toBase64();
}
