// One row of a creature's drop table: which item, how many, and its weight against the other
// rows. A negative id is a weighted "nothing".
#pragma once

struct OrganismDropData {
    int id = -1;
    int weights = 0;
    int count = 0;
};
