// The toolkit tests' fake screen, scripted keyboard and text blocks.
#include "../vantrel_screen/fakes.cpp"
