#include "common/TwoChannelSource.h"

#include "common/ModelTable.h"

bool IsTwoChannelSource(int modelCode, int channelCode)
{
    if (modelCode == 0)
        return channelCode == 301;
    return ModelHasRearCamera(modelCode);
}
