/* exec_timer [--stdout FILE] COMMAND [ARG...]: runs COMMAND once, with stdout on /dev/null (or on
 * FILE, created or truncated as a shell's "> FILE" does) and stderr on /dev/null, and prints the
 * wall time from fork to the end of wait and the processor time the process used (user and
 * system), both in milliseconds. Timed in one process, since a shell's own fork and date calls
 * would cost more than a short command does, and vary more. Exits non-zero when COMMAND did. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double ms(struct timeval t) { return (double)t.tv_sec * 1e3 + (double)t.tv_usec / 1e3; }

int main(int argc, char** argv) {
    const char* out = "/dev/null";
    int first = 1;
    if (argc > 3 && strcmp(argv[1], "--stdout") == 0) {
        out = argv[2];
        first = 3;
    }
    if (first >= argc) return 2;
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    const pid_t pid = fork();
    if (pid == 0) {
        const int stdoutFile = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int null = open("/dev/null", O_WRONLY);
        if (stdoutFile < 0 || null < 0) _exit(127);
        dup2(stdoutFile, 1);
        dup2(null, 2);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &b);
    printf("%.3f %.3f\n", (double)(b.tv_sec - a.tv_sec) * 1e3 + (double)(b.tv_nsec - a.tv_nsec) / 1e6,
           ms(usage.ru_utime) + ms(usage.ru_stime));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
