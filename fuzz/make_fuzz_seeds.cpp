// Writes seed corpora for the fuzzers (filled in below as the fuzzers land).
#include <cstdio>
int main(int argc, char**) { return argc == 2 ? 0 : 1; }
