namespace Ostrel
{
    /// <summary>How a frame's pixels are laid out (the library's OSTREL_ formats).</summary>
    public enum FrameFormat
    {
        /// <summary>3 bytes: red, green, blue.</summary>
        Rgb8 = 0,
        /// <summary>3 bytes: blue, green, red (System.Drawing's Format24bppRgb, OpenCV).</summary>
        Bgr8 = 1,
        /// <summary>4 bytes: red, green, blue, alpha (ignored); Unity's Color32.</summary>
        Rgba8 = 2,
        /// <summary>4 bytes: blue, green, red, alpha (ignored).</summary>
        Bgra8 = 3,
        /// <summary>1 byte: grey.</summary>
        Gray8 = 4
    }

    internal static class FrameFormats
    {
        public static int BytesPerPixel(FrameFormat format)
        {
            switch (format)
            {
                case FrameFormat.Rgb8:
                case FrameFormat.Bgr8: return 3;
                case FrameFormat.Rgba8:
                case FrameFormat.Bgra8: return 4;
                case FrameFormat.Gray8: return 1;
                default: return 0;  // the library refuses it
            }
        }
    }
}
