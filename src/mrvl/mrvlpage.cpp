#include "mrvlpage.h"

namespace {

MrvlPage *theMrvlPage = nullptr;

} // namespace

MrvlPage *formMrvl()
{
    return theMrvlPage;
}

void setFormMrvl(MrvlPage *page)
{
    theMrvlPage = page;
}
