#include "updater/ui/KCVUpdaterApp.h"

int main(int argc, char** argv)
{
    CKCVUpdaterApp theApp;
    return theApp.InitInstance(argc, argv);
}
