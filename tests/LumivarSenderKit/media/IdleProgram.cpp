// Runs until a signal ends it: a program that stands for one of ours that runs beside the app.

#include <unistd.h>

int main() {
    for (;;)
        pause();
}
