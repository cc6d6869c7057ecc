#include "app/Looper.h"
#include "app/System.h"
#include "platform/system/StartupPreload.h"
#include "resource/GameFolders.h"

int main() {
    GameFolders::locate();
    // Read while the window opens.
    platform::StartupPreload::begin(Looper::startupFiles());
    System system;
    if (!system.initialize()) {
        // A game that could not open its window has failed, whatever the shutdown says.
        system.finalize();
        return 1;
    }
    system.main();
    return system.finalize();
}
