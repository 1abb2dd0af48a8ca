/*
 * Hands the command line to RunVombra and returns its exit status.
 */
#include "vombra.h"

int main(int argc, char** argv) {
    return vombra::RunVombra(argc, argv);
}
