/* A console on Windows in which Ctrl+C is pressed: starts PROGRAM (a program with a window of
 * its own, given no standard handles, as a console's shell starts one), waits for its window
 * titled TITLE and SECONDS more, sends Ctrl+C to every process of this console, and says how
 * PROGRAM ended: "status N", or "still running" (it is then ended) when it has not ended 10 s
 * later, or "no window" (it is ended) when none came within 60 s.
 *   console_ctrl_c.exe TITLE SECONDS PROGRAM [ARGUMENT...] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: console_ctrl_c TITLE SECONDS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    char line[4096] = "";
    for (int i = 3; i < argc; ++i) {
        if (strlen(line) + strlen(argv[i]) + 4 > sizeof line) {
            fprintf(stderr, "console_ctrl_c: the command is too long\n");
            return 2;
        }
        strcat(line, i > 3 ? " \"" : "\"");
        strcat(line, argv[i]);
        strcat(line, "\"");
    }
    /* A console of its own, whatever this was started from (Wine, started from no terminal,
     * gives a console program one that takes no Ctrl+C). */
    FreeConsole();
    if (!AllocConsole()) {
        fprintf(stderr, "console_ctrl_c: no console (error %lu)\n", GetLastError());
        return 2;
    }
    STARTUPINFOA start;
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &start, &process)) {
        fprintf(stderr, "console_ctrl_c: cannot start %s (error %lu)\n", argv[3], GetLastError());
        return 2;
    }
    SetConsoleCtrlHandler(NULL, TRUE); /* the Ctrl+C is for the program, not for us */
    int waited = 0;
    while (FindWindowA(NULL, argv[1]) == NULL && waited < 600) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
            break;
        }
        ++waited;
    }
    if (FindWindowA(NULL, argv[1]) == NULL) {
        printf("no window\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    Sleep((DWORD)(atof(argv[2]) * 1000));
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        fprintf(stderr, "console_ctrl_c: no Ctrl+C sent (error %lu)\n", GetLastError());
        TerminateProcess(process.hProcess, 1);
        return 2;
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        printf("still running\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    printf("status %lu\n", status);
    return 0;
}
