// The program's icon comes from the desktop's icon theme when one has it (the package installs
// it in hicolor), from the program's own pictures otherwise.

#include "applicationicon.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestApplicationIcon : public QObject {
    Q_OBJECT

private slots:
    // Undoes the search path and theme name, because the temporary folder they point to is deleted
    // when the case returns.
    void cleanup() {
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString());
    }

    void themedIconWhenInstalled_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("build folder") << false;
    }

    void themedIconWhenInstalled() {
        QFETCH(bool, installed);
        QTemporaryDir icons;
        const QString theme = icons.filePath(QStringLiteral("hicolor"));
        QDir().mkpath(theme + QStringLiteral("/48x48/apps"));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // A minimal index.theme listing one 48-pixel Applications folder, which QIcon needs before
        // it will look inside it.
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
        index.close();
        QImage red(48, 48, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // Only the installed row puts kivano.png in the theme; the other row leaves the theme
        // without it.
        if (installed)
            QVERIFY(red.save(theme + QStringLiteral("/48x48/apps/kivano.png")));
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));

        const QImage shown = applicationIcon().pixmap(48, 48).toImage();
        QCOMPARE(shown.size(), QSize(48, 48));
        if (installed) {
            // Converted first, because the pixmap round trip may change the image format while the
            // pixels stay red.
            QCOMPARE(shown.convertToFormat(red.format()), red);
        } else {
            // Without the themed icon, the picture from the program's own resources must be shown.
            const QImage builtIn = QIcon(QStringLiteral(":/systray/Pictures/systray/icon.png"))
                                       .pixmap(48, 48)
                                       .toImage();
            QCOMPARE(shown, builtIn);
        }
    }
};

QTEST_MAIN(TestApplicationIcon)
#include "tst_applicationicon.moc"
