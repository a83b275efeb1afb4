/*
 * Holds one shared hook table, all null until setWindowHooks copies one in.
 */
#include "kernel/WindowHooks.h"

namespace {
cWindowHooks installed;
}

void setWindowHooks(const cWindowHooks& hooks) {
    installed = hooks;
}
const cWindowHooks& windowHooks() {
    return installed;
}
