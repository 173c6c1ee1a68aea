/*
 * Hands the whole process to tnrRunProcess and returns its exit code.
 */
#include "app/app_roles.h"

int main(int argc, char** argv) { return tnrRunProcess(argc, argv); }
