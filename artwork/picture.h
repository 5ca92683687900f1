#pragma once

// One row of the picture table: what to draw, where it lives in the resource tree, how big it
// is. The table is plain data so that a new picture is a new row, not new drawing code.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace artwork {

// The family a picture belongs to; each family has one painter.
enum class Look {
    Window,        // skinned window background: rounded, title band, panels, texts
    FeatureButton, // wide button: pictogram in a disc, then the label
    SquareButton,  // pictogram-only button (compact layout, tool buttons)
    TitleButton,   // small round glyph button of a title band
    PillButton,    // text button, with an optional pictogram before the text
    Caption,       // white caption text on a transparent ground
    Separator,     // vertical groove
    Wordmark,      // the "Kivano" logo: mark, name, optional tagline
    TrayIcon,      // the notification-area icon (the brand mark alone)
    MenuIcon,      // small badge with a glyph, for menus
    StepBadge,     // round step number of the activation tracking
    Toggle,        // check box of an on/off toggle
    Bar,           // the filling of a progress bar or gauge, revealed from the left
    ChannelLogo,   // television channel: the channel's short name on a coloured tile
};

enum class State { Normal, Pushed };

// Colour family; the painters map it to the brand palette.
enum class Tone { Brand, Accent, Alert, Muted };

// A rectangle of a window background where widgets sit.
enum class PanelStyle {
    Paper, // light content panel: default black text reads on it
    Inset, // dark groove on the window's own colour
    Glass, // faint lighter area
};

struct Panel {
    QRect rect = {};
    PanelStyle style = PanelStyle::Paper;
    QString heading = {}; // drawn inside the panel's top edge (takes 22 pixels)
};

// Text painted into a window background.
enum class SpotStyle {
    Credit,   // a credit with a hot spot over it: text fitted in a `width` × 16 box at the point
    Footnote, // a smaller, quieter credit, placed as Credit
    Line,     // white line centred on the point's x; the point's y is its top
    Note,     // small muted line, placed as Line
    Heading,  // small orange capitals, placed as Line
    Badge,    // orange badge whose top-left is the point
};

struct Spot {
    QPoint at = {};
    QString text = {};
    SpotStyle style = SpotStyle::Line;
    int width = 90; // box width for credits (the text is fitted into it)
};

struct Picture {
    QString path = {}; // full resource path, ":/prefix/Pictures/folder/name.png"
    Look look = Look::PillButton;
    QSize size = {};
    QString text = {};      // label, title or digit
    QString pictogram = {}; // glyph name (see pictograms.cpp)
    State state = State::Normal;
    Tone tone = Tone::Brand;
    int band = 0; // windows: height of the title band (0: none)
    QList<Panel> panels = {};
    QList<Spot> spots = {};
    QStringList aliases = {}; // further resource paths serving the same file
    QString restingPath = {}; // pushed pictures: the path of their normal picture
};

// Every picture of the program, in a fixed order.
const QList<Picture>& pictureTable();

// The application icon of the desktop's icon theme, one row per size; their paths are files
// relative to the output folder ("icons/hicolor/48x48/apps/kivano.png"), not resources.
const QList<Picture>& applicationIconTable();

// ":/principale/Pictures/principale/x.png" -> "/principale"
QString resourcePrefix(const QString& path);
// ":/principale/Pictures/principale/x.png" -> "Pictures/principale/x.png"
QString resourceFile(const QString& path);

} // namespace artwork
