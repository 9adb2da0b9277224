#include "app/app.h"

int main(int argc, char **argv) {
    using namespace dromlin;
    if (const int status = readOptions(argc, argv); status >= 0) {
        return status;
    }
    if (!startUp()) {
        startUpFailed();
        return 1;
    }
    while (!shutdown) {
        runFrame();
    }
    closeDown();
    handOver();
    return exitstatus;
}
