// Prints the largest layout, for measuring a whole start of the panel.
#include <iostream>

#include "largest_layout.h"

int main() { std::cout << stellpult::LargestLayout(); }
