#include "pattern/Pattern.h"

// A free slot of the table: no stage ever selects it, and it fires nothing.
void Pattern::pattern8(EnemyManager*, const Player&, Shot*, const MusicManager&) {}
