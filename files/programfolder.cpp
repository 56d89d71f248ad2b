#include "files/programfolder.h"
