/*
 * kernel/kernel.h: the kernel's interface for the other platform folders.
 *
 * The calls themselves are declared in winbase.h; this header adds what
 * platform code needs beyond them: mapping device paths to host paths,
 * the resources of a module, and the handle table that every kernel
 * object kind (files, events, and kinds other folders add) lives in.
 */
#ifndef SELENODIA_KERNEL_KERNEL_H
#define SELENODIA_KERNEL_KERNEL_H

#include <windows.h>

#include <cstddef>
#include <filesystem>

namespace selenodia::kernel {

}  // namespace selenodia::kernel

#endif
