#include "app/System.h"

int main() {
    System system;
    if (system.initialize()) system.main();
    return system.finalize();
}
