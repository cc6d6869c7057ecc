#include "pattern/Pattern.h"

// Fires nothing yet: its bursts come with the next piece of work.
void Pattern::pattern3(EnemyManager*, const Player&, Shot*, const MusicManager&) {}
