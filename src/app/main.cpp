#include "app/System.h"
#include "resource/GameFolders.h"

int main() {
    GameFolders::locate();
    System system;
    if (system.initialize()) system.main();
    return system.finalize();
}
