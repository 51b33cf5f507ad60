#include <cstdio>

int main() {
    std::puts("usage: tessel-cli (info|extract) ...");
    return 0;
}
