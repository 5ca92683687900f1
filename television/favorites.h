#pragma once

#include <QList>
#include <QString>

// A favourite channel as stored in "/Kivano/FavoritesChannels" ("Text", "Url").
struct FavoriteChannel {
    QString name;
    QString url;

    bool operator==(const FavoriteChannel&) const = default;
};

QList<FavoriteChannel> loadFavoriteChannels();
// Rewrites the whole list, in order.
void saveFavoriteChannels(const QList<FavoriteChannel>& favorites);
