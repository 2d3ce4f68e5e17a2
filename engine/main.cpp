// Temporary front end until the command table lands.
#include <unistd.h>

int main()
{
    static const char usage[] = "usage: tarnwell <command> [options]\n";
    (void)!write(2, usage, sizeof usage - 1);
    return 2;
}
