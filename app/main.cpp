#include "app/app.h"

int main(int, char **) {
    using namespace dromlin;
    if (!startUp()) {
        return 1;
    }
    while (!shutdown) {
        runFrame();
    }
    closeDown();
    handOver();
    return 0;
}
