/* A child for the spawn tests. Writes its environment, one entry per line, then a line "fds:"
 * with the descriptors it inherited, to argv[1]; it writes a temporary file and renames it into
 * place, so the waiting test never reads half a file. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 2;

    /* Listed before anything of the probe's own is opened. */
    char inherited[4096] = "fds:";
    DIR* fds = opendir("/proc/self/fd");
    if (fds != NULL) {
        int own = dirfd(fds);
        for (struct dirent* e = readdir(fds); e != NULL; e = readdir(fds)) {
            if (e->d_name[0] == '.' || atoi(e->d_name) == own) continue;
            size_t used = strlen(inherited);
            snprintf(inherited + used, sizeof inherited - used, " %s", e->d_name);
        }
        closedir(fds);
    }

    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.tmp", argv[1]);
    FILE* out = fopen(temporary, "w");
    if (out == NULL) return 3;
    for (char** entry = environ; entry != NULL && *entry != NULL; ++entry)
        fprintf(out, "%s\n", *entry);
    fprintf(out, "%s\n", inherited);
    fclose(out);
    return rename(temporary, argv[1]) == 0 ? 0 : 4;
}
