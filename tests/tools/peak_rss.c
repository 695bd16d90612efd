/* peak_rss OUT PROGRAM ARGS...: runs PROGRAM, writes its peak resident set in KiB to OUT and
   exits with its status. A small process of its own, so that the figure is the program's and
   not the resident set of whoever forked it (a fork's pages count until exec). */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) return 125;
    const pid_t pid = fork();
    if (pid < 0) return 125;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 125;
    FILE* out = fopen(argv[1], "w");
    if (out == NULL) return 125;
    fprintf(out, "%ld\n", usage.ru_maxrss);
    fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
