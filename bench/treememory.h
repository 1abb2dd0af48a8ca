// The memory of a process tree as the kernel sees it: the distinct physical pages that the
// process and all its descendants have mapped (a page shared by several of them counts once),
// and the proportional set size beside it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace vombra::bench {

struct TreeMemory {
    // Distinct physical pages in MiB; 0 when the page frames could not be read (they need
    // CAP_SYS_ADMIN), and then `warning` says so.
    double distinctMegabytes = 0;
    std::string warning;
    double pssMegabytes = 0;
    // PSS by kind of process: "main" for the process measured, "child" for its descendants
    // (a peer's helper processes).
    std::map<std::string, double> pssMegabytesByKind;
};

TreeMemory MeasureTreeMemory(pid_t root);

}  // namespace vombra::bench
