// placeholder so that the layer library is never empty
namespace parcelo {
void uiLayerAnchor()
{
}
} // namespace parcelo
