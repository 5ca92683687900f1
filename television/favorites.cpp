/*
 * Reads and writes the favourite channels as a settings array of "Text" and "Url" entries in the
 * shared options store. Saving removes the old array, writes the new one and syncs, so the stored
 * list matches the given one in order and size.
 */
#include "favorites.h"

#include "options.h"
#include "settings.h"

QList<FavoriteChannel> loadFavoriteChannels() {
    QSettings* settings = Options::instance();
    QList<FavoriteChannel> favorites;
    const int size = settings->beginReadArray(QLatin1String(SettingLists::FavoritesChannels));
    for (int i = 0; i < size; ++i) {
        settings->setArrayIndex(i);
        FavoriteChannel favorite{settings->value(QStringLiteral("Text")).toString(),
                                 settings->value(QStringLiteral("Url")).toString()};
        // An entry with no name is skipped, so the returned list can be shorter than the stored
        // array's size.
        if (!favorite.name.isEmpty())
            favorites.append(favorite);
    }
    settings->endArray();
    return favorites;
}

void saveFavoriteChannels(const QList<FavoriteChannel>& favorites) {
    QSettings* settings = Options::instance();
    settings->remove(QLatin1String(SettingLists::FavoritesChannels));
    settings->beginWriteArray(QLatin1String(SettingLists::FavoritesChannels),
                              int(favorites.size()));
    for (int i = 0; i < favorites.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("Text"), favorites.at(i).name);
        settings->setValue(QStringLiteral("Url"), favorites.at(i).url);
    }
    settings->endArray();
    settings->sync();
}
