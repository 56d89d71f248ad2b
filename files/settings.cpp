#include "files/settings.h"
