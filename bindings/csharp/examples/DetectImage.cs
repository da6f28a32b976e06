// Finds the marker in an image file and prints findPattern's corners, then
// every validated marker with its sub-pixel corners and score:
//   mono DetectImage.exe IMAGE
// System.Drawing decodes the file (on Linux through Mono's libgdiplus); its
// 24-bit rows hold blue, green, red and are padded to four bytes, and the
// detector reads them in place. A file it cannot decode is refused with a
// message and exit status 1.
using System;
using System.Drawing;
using System.Drawing.Imaging;
using System.Globalization;
using Ostrel;

internal static class DetectImage
{
    private static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: DetectImage.exe IMAGE");
            return 2;
        }
        Bitmap bitmap = Open(args[0]);
        if (bitmap == null) return 1;
        using (bitmap)
        using (var detector = new Detector())
        {
            var whole = new Rectangle(0, 0, bitmap.Width, bitmap.Height);
            BitmapData data = bitmap.LockBits(whole, ImageLockMode.ReadOnly, PixelFormat.Format24bppRgb);
            try
            {
                if (data.Stride < 0)
                {
                    Console.Error.WriteLine(args[0] + ": rows stored bottom-up are not supported");
                    return 1;
                }
                var outX = new int[8];
                var outY = new int[8];
                if (detector.FindPattern(data.Scan0, data.Width, data.Height, data.Stride, FrameFormat.Bgr8, outX,
                                         outY))
                    Console.WriteLine(args[0] + ": marker outer " + Corners(outX, outY, 0) + " inner " +
                                      Corners(outX, outY, 4));
                else
                    Console.WriteLine(args[0] + ": no marker");
                foreach (Marker marker in detector.Detect(data.Scan0, data.Width, data.Height, data.Stride,
                                                          FrameFormat.Bgr8))
                    Console.WriteLine("  validated: id " + marker.Id + " score " + Number(marker.Score, "0.000") + " outer " +
                                      Points(marker.Outer) + " inner " + Points(marker.Inner));
            }
            finally
            {
                bitmap.UnlockBits(data);
            }
        }
        return 0;
    }

    // The decoded image, or null (said on stderr) when the file is missing or
    // holds no image System.Drawing reads.
    private static Bitmap Open(string path)
    {
        if (!System.IO.File.Exists(path))
        {
            Console.Error.WriteLine(path + ": cannot read the image (no such file)");
            return null;
        }
        try
        {
            return new Bitmap(path);
        }
        catch (Exception error)
        {
            if (!(error is ArgumentException || error is System.IO.IOException || error is OutOfMemoryException))
                throw;
            string why = error is ArgumentException ? "not an image System.Drawing reads" : error.Message;
            Console.Error.WriteLine(path + ": cannot read the image (" + why + ")");
            return null;
        }
    }

    private static string Corners(int[] x, int[] y, int first)
    {
        var text = new string[4];
        for (int i = 0; i < 4; ++i) text[i] = "(" + x[first + i] + "," + y[first + i] + ")";
        return string.Join(" ", text);
    }

    // With a decimal point whatever the user's locale.
    private static string Number(float value, string format)
    {
        return value.ToString(format, CultureInfo.InvariantCulture);
    }

    private static string Points(float[] xy)
    {
        var text = new string[4];
        for (int i = 0; i < 4; ++i)
            text[i] = "(" + Number(xy[2 * i], "0.00") + "," + Number(xy[2 * i + 1], "0.00") + ")";
        return string.Join(" ", text);
    }
}
