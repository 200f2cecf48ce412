/* A library the loader can really unload: no C++ runtime, no static destructors. */
int dynamiclib_probe_value(void) { return 42; }
