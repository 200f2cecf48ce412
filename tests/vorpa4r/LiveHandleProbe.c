/* Reads the simulated engine's count of live handles from inside an R process without
 * changing what is loaded there: the engine is only looked up if it is loaded already
 * (RTLD_NOLOAD), and the reference taken for the lookup is given back at once. A dyn.load
 * of the engine itself would keep it loaded and hide a library that was let go too early. */
#include <dlfcn.h>
#include <stddef.h>

void vorpa_probe_live_handles(char** engine, int* loaded, int* count) {
    void* library = dlopen(engine[0], RTLD_LAZY | RTLD_NOLOAD);
    *loaded = library != NULL;
    *count = 0;
    if (library == NULL) return;
    int (*liveHandles)(void) = (int (*)(void))dlsym(library, "VorpaSimLiveHandleCount");
    if (liveHandles != NULL) *count = liveHandles();
    dlclose(library);
}
