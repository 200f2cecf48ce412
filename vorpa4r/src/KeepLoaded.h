// Some R objects outlive any call into this library and still run its code: a vector whose
// memory it allocated, released at whichever garbage collection finds it unused, and a
// vector whose elements it makes when first used. From the first such object on, the
// library must stay loaded, even if the package is unloaded.
#ifndef VORPA4R_KEEPLOADED_H
#define VORPA4R_KEEPLOADED_H

namespace R {

// Marks this library never to be unloaded; false if that cannot be made sure of.
bool keepLibraryLoaded();

}  // namespace R

#endif
