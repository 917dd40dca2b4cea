#include "common/TwoChannelSource.h"

bool IsTwoChannelSource(int modelCode, int channelCode)
{
    if (modelCode == 0)
        return channelCode == 301;
    return modelCode == 102 || (modelCode >= 301 && modelCode <= 306);
}
