#include "files/restore.h"
