// A floor of the whole-process pre-allocation row: a program that loads Qt Core, as every job program
// does, and ends without work.
// Usage: bench_empty_core

#include <QtCore/QString>

int main(int argc, char** argv)
{
    // One call into Qt Core, so that the library is loaded and relocated as a job program's is.
    return QString::fromLocal8Bit(argv[0]).isEmpty() && argc > 1 ? 1 : 0;
}
