// The shore rule. A shore is a water cell that shows land on one or two of its
// sides; the piece is chosen from the four neighbours, horizontal sides first,
// with left winning over right and below over above. There is no piece for
// land on opposite sides or on three or four sides: the tie-breaks pick one.
// The rule only ever writes shore codes onto water, so it never changes which
// cells are land: fitting many cells gives the same result in any order.
#include "world/world.h"

void fitShore(int x, int y)
{
    if (x < 0 || x >= mapWidth || y < 0 || y >= mapHeight)
        return;
    if (isLand(getTile(x, y)))
        return;

    bool left = isLand(getTile(x - 1, y));
    bool right = isLand(getTile(x + 1, y));
    bool below = isLand(getTile(x, y - 1));
    bool above = isLand(getTile(x, y + 1));

    TileCode piece;
    if (left)
        piece = below ? TILE_SHORE_BL : above ? TILE_SHORE_TL : TILE_SHORE_L;
    else if (right)
        piece = below ? TILE_SHORE_BR : above ? TILE_SHORE_TR : TILE_SHORE_R;
    else if (below)
        piece = TILE_SHORE_B;
    else if (above)
        piece = TILE_SHORE_T;
    else
        return;   // no land beside it: the cell keeps its code

    mapTiles[y * mapWidth + x] = piece;
}
