#include "input/paginas.h"
