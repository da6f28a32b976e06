// Checks of the C# binding against the library: mono DetectorTests.exe SAMPLE.png
// Prints one line per group and exits 1 on the first failed group's end.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Drawing;
using System.Drawing.Imaging;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;
using Ostrel;

internal sealed class Frame
{
    public byte[] Pixels;
    public int Width, Height, Stride;
    public FrameFormat Format;

    public Frame(byte[] pixels, int width, int height, int stride, FrameFormat format)
    {
        Pixels = pixels;
        Width = width;
        Height = height;
        Stride = stride;
        Format = format;
    }
}

internal static class DetectorTests
{
    private static int failures;

    private static void Check(bool condition, string what)
    {
        if (condition) return;
        ++failures;
        Console.WriteLine("  FAILED: " + what);
    }

    private static void Throws<T>(Action action, string what) where T : Exception
    {
        try
        {
            action();
        }
        catch (T)
        {
            return;
        }
        catch (Exception other)
        {
            Check(false, what + ": threw " + other.GetType().Name + " (" + other.Message + "), not " + typeof(T).Name);
            return;
        }
        Check(false, what + ": threw nothing, not " + typeof(T).Name);
    }

    // The sample as packed RGB, decoded by System.Drawing.
    private static Frame PackedRgb(string path)
    {
        using (var bitmap = new Bitmap(path))
        {
            BitmapData data = bitmap.LockBits(new Rectangle(0, 0, bitmap.Width, bitmap.Height),
                                              ImageLockMode.ReadOnly, PixelFormat.Format24bppRgb);
            try
            {
                var bgrRows = new byte[data.Stride * data.Height];
                Marshal.Copy(data.Scan0, bgrRows, 0, bgrRows.Length);
                var rgb = new byte[data.Width * data.Height * 3];
                for (int y = 0; y < data.Height; ++y)
                    for (int x = 0; x < data.Width; ++x)
                        for (int c = 0; c < 3; ++c)
                            rgb[(y * data.Width + x) * 3 + c] = bgrRows[y * data.Stride + x * 3 + 2 - c];
                return new Frame(rgb, data.Width, data.Height, data.Width * 3, FrameFormat.Rgb8);
            }
            finally
            {
                bitmap.UnlockBits(data);
            }
        }
    }

    // The same pixels in another format, rows padded with random bytes.
    private static Frame Relaid(Frame rgb, FrameFormat format, int padding, int seed)
    {
        var random = new Random(seed);
        int bytes = format == FrameFormat.Gray8 ? 1 : format == FrameFormat.Rgb8 || format == FrameFormat.Bgr8 ? 3 : 4;
        int stride = rgb.Width * bytes + padding;
        var pixels = new byte[stride * rgb.Height];
        random.NextBytes(pixels);
        bool swap = format == FrameFormat.Bgr8 || format == FrameFormat.Bgra8;
        for (int y = 0; y < rgb.Height; ++y)
        {
            for (int x = 0; x < rgb.Width; ++x)
            {
                int from = (y * rgb.Width + x) * 3, to = y * stride + x * bytes;
                byte r = rgb.Pixels[from], g = rgb.Pixels[from + 1], b = rgb.Pixels[from + 2];
                if (format == FrameFormat.Gray8)
                {
                    // The library's grey conversion: its weights, its order, truncated.
                    double t = 0.11 * b;
                    t = t + 0.3 * r;
                    t = t + 0.59 * g;
                    pixels[to] = (byte)t;
                    continue;
                }
                pixels[to] = swap ? b : r;
                pixels[to + 1] = g;
                pixels[to + 2] = swap ? r : b;
            }
        }
        return new Frame(pixels, rgb.Width, rgb.Height, stride, format);
    }

    private static string Answer(Detector detector, Frame frame)
    {
        var x = new int[8];
        var y = new int[8];
        if (!detector.FindPattern(frame.Pixels, frame.Width, frame.Height, frame.Stride, frame.Format, x, y))
            return "none";
        return string.Join(",", x) + ";" + string.Join(",", y);
    }

    private static void ClassicFunctionsAgree(Frame rgb)
    {
        var x = new int[8];
        var y = new int[8];
        NativeMethods.initOstrel(rgb.Width, rgb.Height);
        int classic = NativeMethods.findPattern(x, y, rgb.Pixels, rgb.Width, rgb.Height);
        NativeMethods.finishOstrel();
        Check(classic == 1, "findPattern finds the sample's marker");
        var dx = new int[8];
        var dy = new int[8];
        using (var detector = new Detector())
            Check(detector.FindPattern(rgb.Pixels, rgb.Width, rgb.Height, dx, dy), "FindPattern finds it");
        Check(string.Join(",", x) == string.Join(",", dx) && string.Join(",", y) == string.Join(",", dy),
              "FindPattern gives findPattern's corners");
        Console.WriteLine("three functions and FindPattern agree: outer x " + string.Join(",", dx));
    }

    private static void EveryFormatAgrees(Frame rgb)
    {
        using (var detector = new Detector())
        {
            string expected = Answer(detector, rgb);
            Check(expected != "none", "the packed RGB sample has a marker");
            var formats = new[] {FrameFormat.Rgb8, FrameFormat.Bgr8, FrameFormat.Rgba8, FrameFormat.Bgra8,
                                 FrameFormat.Gray8};
            int cases = 0;
            foreach (FrameFormat format in formats)
            {
                foreach (int padding in new[] {0, 1, 13})
                {
                    for (int seed = 1; seed <= 2; ++seed, ++cases)
                        Check(Answer(detector, Relaid(rgb, format, padding, seed)) == expected,
                              format + " with " + padding + " padding bytes (seed " + seed + ")");
                }
            }
            Console.WriteLine("every format and padded stride gives the RGB answer: " + cases + " frames");
        }
    }

    private static void NothingFoundLeavesOutputs()
    {
        using (var detector = new Detector())
        {
            var blank = new byte[64 * 48 * 3];
            var x = new[] {-7, -7, -7, -7, -7, -7, -7, -7};
            var y = (int[])x.Clone();
            Check(!detector.FindPattern(blank, 64, 48, x, y), "a blank frame has no marker");
            Check(Array.TrueForAll(x, v => v == -7) && Array.TrueForAll(y, v => v == -7),
                  "outputs untouched when nothing is found");
        }
        Console.WriteLine("no marker: false, outputs untouched");
    }

    private static void BadArgumentsThrow(Frame rgb)
    {
        var x = new int[8];
        var y = new int[8];
        using (var detector = new Detector())
        {
            Throws<ArgumentNullException>(() => detector.FindPattern((byte[])null, 4, 4, x, y), "null pixels");
            Throws<ArgumentNullException>(() => detector.FindPattern(rgb.Pixels, rgb.Width, rgb.Height, null, y),
                                          "null outX");
            Throws<ArgumentException>(() => detector.FindPattern(rgb.Pixels, rgb.Width, rgb.Height, new int[7], y),
                                      "outX of 7");
            Throws<ArgumentException>(() => detector.FindPattern(new byte[47], 4, 4, x, y), "an array too short");
            Throws<ArgumentException>(() => detector.FindPattern(rgb.Pixels, rgb.Width, rgb.Height, rgb.Stride + 1,
                                                                 FrameFormat.Rgb8, x, y),
                                      "rows reaching past the array");
            Throws<ArgumentException>(() => detector.FindPattern(new byte[16], 0, 4, x, y), "width 0");
            Throws<ArgumentException>(() => detector.FindPattern(new byte[16], 4, 70000, x, y), "height 70000");
            Throws<ArgumentException>(() => detector.FindPattern(new byte[48], 4, 4, 11, FrameFormat.Rgb8, x, y),
                                      "stride below the row");
            Throws<ArgumentException>(() => detector.FindPattern(new byte[48], 4, 4, 12, (FrameFormat)9, x, y),
                                      "unknown format");
            Throws<ArgumentNullException>(() => detector.FindPattern(IntPtr.Zero, 4, 4, 12, FrameFormat.Rgb8, x, y),
                                          "null pointer");
            try
            {
                detector.FindPattern(new byte[16], 0, 4, x, y);
            }
            catch (ArgumentException error)
            {
                Check(error.Message.Contains("ostrel_find_pattern") && error.Message.Contains("code -3"),
                      "the library's sentence and code in the message: " + error.Message);
            }
            Check(Answer(detector, rgb) != "none", "the detector still works after refusals");
        }
        Console.WriteLine("bad arguments throw ArgumentException or ArgumentNullException");
    }

    private static void Lifetime(Frame rgb)
    {
        var detector = new Detector();
        long empty = detector.Memory;
        Answer(detector, rgb);
        Check(detector.Memory > empty, "memory grows with the first frame");
        detector.Dispose();
        detector.Dispose();
        Check(detector.IsDisposed, "disposed");
        Throws<ObjectDisposedException>(() => Answer(detector, rgb), "FindPattern after Dispose");
        Throws<ObjectDisposedException>(() => { long m = detector.Memory; }, "Memory after Dispose");
        for (int i = 0; i < 50; ++i) Answer(new Detector(), rgb);  // left to the finaliser
        GC.Collect();
        GC.WaitForPendingFinalizers();
        Console.WriteLine("Dispose, double Dispose, use after Dispose, finalised detectors");
    }

    private static void ThreadsAgree(Frame rgb)
    {
        var frames = new List<Frame>();
        var formats = new[] {FrameFormat.Rgb8, FrameFormat.Bgr8, FrameFormat.Bgra8, FrameFormat.Gray8};
        for (int i = 0; i < formats.Length; ++i) frames.Add(Relaid(rgb, formats[i], i * 5, i));
        frames.Add(new Frame(new byte[320 * 240 * 3], 320, 240, 960, FrameFormat.Rgb8));
        var serial = new List<string>();
        using (var detector = new Detector())
            foreach (Frame frame in frames) serial.Add(Answer(detector, frame));
        const int threadCount = 6, rounds = 8;
        var mismatches = new int[threadCount];
        var threads = new Thread[threadCount];
        for (int t = 0; t < threadCount; ++t)
        {
            int index = t;
            threads[t] = new Thread(() => {
                using (var detector = new Detector())
                    for (int r = 0; r < rounds * frames.Count; ++r)
                    {
                        int f = (index + r) % frames.Count;
                        if (Answer(detector, frames[f]) != serial[f]) ++mismatches[index];
                    }
            });
            threads[t].Start();
        }
        foreach (Thread thread in threads) thread.Join();
        Check(Array.TrueForAll(mismatches, m => m == 0), "every thread's answers equal the serial ones");
        Console.WriteLine(threadCount + " threads, a detector each, " + rounds * frames.Count +
                          " frames each: the serial answers");
    }

    private static void Markers(Frame rgb)
    {
        using (var detector = new Detector())
        {
            Marker[] markers;
            try
            {
                markers = detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, rgb.Stride, rgb.Format);
            }
            catch (EntryPointNotFoundException)
            {
                Console.WriteLine("SKIPPED: markers: the library has no ostrel_detect yet");
                return;
            }
            Check(markers.Length == 1, "one marker in the sample, not " + markers.Length);
            Check(detector.LastReport.Found == markers.Length && !detector.LastReport.BudgetSpent,
                  "the report counts it and the budget was enough");
            var x = new int[8];
            var y = new int[8];
            detector.FindPattern(rgb.Pixels, rgb.Width, rgb.Height, x, y);
            if (markers.Length == 0) return;
            Marker marker = markers[0];
            Check(marker.Id == 0, "the sample's plain marker reads as id 0, not " + marker.Id);
            for (int i = 0; i < 4; ++i)
                Check(Math.Abs(marker.Outer[2 * i] - x[i]) < 4 && Math.Abs(marker.Outer[2 * i + 1] - y[i]) < 4,
                      "outer corner " + i + " near findPattern's");
            Frame bgr = Relaid(rgb, FrameFormat.Bgr8, 3, 5);
            Marker[] again = detector.Detect(bgr.Pixels, bgr.Width, bgr.Height, bgr.Stride, bgr.Format);
            Check(again.Length == 1 && again[0].Score == marker.Score && again[0].Id == marker.Id &&
                      string.Join(",", again[0].Outer) == string.Join(",", marker.Outer) &&
                      string.Join(",", again[0].Inner) == string.Join(",", marker.Inner),
                  "BGR with padding gives the same marker");
            Marker[] packed = detector.Detect(rgb.Pixels, rgb.Width, rgb.Height);
            Check(packed.Length == 1 && packed[0].Score == marker.Score &&
                      string.Join(",", packed[0].Outer) == string.Join(",", marker.Outer) &&
                      string.Join(",", packed[0].Inner) == string.Join(",", marker.Inner),
                  "the packed RGB form gives the same marker");
            var strict = DetectOptions.Defaults();
            strict.MinScore = Math.Min(1, marker.Score + 0.001f);
            Check(detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, strict).Length == 0,
                  "the packed RGB form takes the options");
            Check(detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, null, 0).Length == 0 &&
                      detector.LastReport.Found == 1,
                  "the packed RGB form takes the capacity");
            Throws<ArgumentException>(() => detector.Detect(rgb.Pixels, rgb.Width, rgb.Height + 1),
                                      "a packed RGB array too short for the frame");
            Check(detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, rgb.Stride, rgb.Format, null, 0).Length == 0 &&
                      detector.LastReport.Found == 1,
                  "capacity 0 returns nothing but counts the marker");
            Throws<ArgumentOutOfRangeException>(
                () => detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, rgb.Stride, rgb.Format, null, -1),
                "negative capacity");
            var options = DetectOptions.Defaults();
            Check(options.WorkBudget < DetectOptions.WorkPerPixel(1),
                  "the default budget is more than one unit per pixel");
            options.WorkBudget = DetectOptions.WorkPerPixel(1);
            Check(detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, rgb.Stride, rgb.Format, options).Length == 0 &&
                      detector.LastReport.BudgetSpent,
                  "one unit per pixel is spent by the frame passes, before any candidate");
            options.MinScore = 1.5f;
            Throws<ArgumentException>(
                () => detector.Detect(rgb.Pixels, rgb.Width, rgb.Height, rgb.Stride, rgb.Format, options),
                "a minimum score above 1");
            Console.WriteLine("Detect: score " + marker.Score + ", outer " + string.Join(",", marker.Outer));
        }
    }

    // The marker record as the binding marshals it, against the header's
    // layout (72 bytes, the score at 64, the id at 68).
    private static void RecordLayouts()
    {
        Check(Marshal.SizeOf(typeof(MarkerRecord)) == 72, "MarkerRecord is 72 bytes");
        Check((int)Marshal.OffsetOf(typeof(MarkerRecord), "Inner") == 32, "MarkerRecord.Inner at 32");
        Check((int)Marshal.OffsetOf(typeof(MarkerRecord), "Score") == 64, "MarkerRecord.Score at 64");
        Check((int)Marshal.OffsetOf(typeof(MarkerRecord), "Id") == 68, "MarkerRecord.Id at 68");
        Check(NativeMethods.MarkerIds == 256, "256 marker ids");
        var pose = Pose.Estimate(new Marker(new float[8], new float[8], 1, 7), new Camera(600, 600, 320, 240), 1);
        Check(pose == null, "a marker record with an id crosses to the library and back");
    }

    // Row-major rotation about x by a degrees, then about z by c degrees.
    private static double[] Rotation(double a, double c)
    {
        double ca = Math.Cos(a * Math.PI / 180), sa = Math.Sin(a * Math.PI / 180);
        double cc = Math.Cos(c * Math.PI / 180), sc = Math.Sin(c * Math.PI / 180);
        return new[] {cc, -sc * ca, sc * sa, sc, cc * ca, -cc * sa, 0, sa, ca};
    }

    // The marker's corners as the camera sees them at pose (r, t).
    private static Marker Seen(double[] r, double[] t, Camera camera, double side)
    {
        var signs = new[] {-1, -1, -1, 1, 1, 1, 1, -1};  // corner i at (signs[2i], signs[2i+1]) x side/2
        var outer = new float[8];
        var inner = new float[8];
        for (int ring = 0; ring < 2; ++ring)
        {
            double half = ring == 0 ? side / 2 : side / 4;
            for (int i = 0; i < 4; ++i)
            {
                double mx = signs[2 * i] * half, my = signs[2 * i + 1] * half;
                double x = r[0] * mx + r[1] * my + t[0], y = r[3] * mx + r[4] * my + t[1];
                double z = r[6] * mx + r[7] * my + t[2];
                float[] target = ring == 0 ? outer : inner;
                target[2 * i] = (float)(camera.Fx * x / z + camera.Cx);
                target[2 * i + 1] = (float)(camera.Fy * y / z + camera.Cy);
            }
        }
        return new Marker(outer, inner, 1);
    }

    private static void PoseFromCorners()
    {
        var camera = new Camera(600, 610, 320, 240);
        var truthR = Rotation(25, 40);
        var truthT = new[] {0.02, -0.03, 0.45};
        Marker marker = Seen(truthR, truthT, camera, 0.1);
        Pose pose;
        try
        {
            pose = Pose.Estimate(marker, camera, 0.1);
        }
        catch (EntryPointNotFoundException)
        {
            Console.WriteLine("SKIPPED: pose: the library has no ostrel_estimate_pose yet");
            return;
        }
        Check(pose != null, "a pose for exact corners");
        if (pose == null) return;
        for (int i = 0; i < 9; ++i) Check(Math.Abs(pose.Rotation[i] - truthR[i]) < 1e-4, "rotation element " + i);
        for (int i = 0; i < 3; ++i) Check(Math.Abs(pose.Translation[i] - truthT[i]) < 1e-4, "translation " + i);
        Check(pose.ReprojectionError < 1e-3, "reprojection error " + pose.ReprojectionError);
        Pose millimetres = Pose.Estimate(marker, camera, 100);
        Check(Math.Abs(millimetres.Translation[2] - 450) < 0.1, "the side's unit is the translation's");
        Throws<ArgumentException>(() => Pose.Estimate(marker, new Camera(0, 600, 320, 240), 0.1), "fx 0");
        Throws<ArgumentException>(() => Pose.Estimate(marker, camera, 0), "side 0");
        Throws<ArgumentException>(() => new Camera(1, 1, 0, 0, 1, 2, 3, 4, 5, 6), "six distortion terms");
        var collapsed = new Marker(new float[8], new float[8], 1);
        Check(Pose.Estimate(collapsed, camera, 0.1) == null, "no pose for collapsed corners");
        Console.WriteLine("Pose from exact corners: translation " + string.Join(",", pose.Translation) + ", error " +
                          pose.ReprojectionError + " px");
    }

    // A board marker's corners as the camera sees them with the board at pose (r, t).
    private static Marker SeenOnBoard(double[] r, double[] t, Camera camera, BoardMarker m, int id)
    {
        // The marker's own frame: the board's, shifted to the marker's centre.
        var shifted = new[] {r[0] * m.X + r[1] * m.Y + t[0], r[3] * m.X + r[4] * m.Y + t[1],
                             r[6] * m.X + r[7] * m.Y + t[2]};
        Marker seen = Seen(r, shifted, camera, m.Side);
        return new Marker(seen.Outer, seen.Inner, 1, id);
    }

    // ostrel-marker --board 4x3 --size 40 --gap 10: twelve markers 70 mm apart on A4.
    private static BoardMarker[] Board()
    {
        var board = new BoardMarker[12];
        for (int i = 0; i < 12; ++i) board[i] = new BoardMarker(i, 43.5 + 70 * (i % 4), 35 + 70 * (i / 4), 40);
        return board;
    }

    private static void BoardPose()
    {
        Check(Marshal.SizeOf(typeof(BoardMarker)) == 32, "BoardMarker is 32 bytes");
        Check((int)Marshal.OffsetOf(typeof(BoardMarker), "X") == 8, "BoardMarker.X at 8");
        Check((int)Marshal.OffsetOf(typeof(BoardMarker), "Side") == 24, "BoardMarker.Side at 24");
        var camera = new Camera(600, 610, 320, 240);
        var r = Rotation(25, 40);
        // The board's middle (148.5, 105) half a metre away.
        var t = new[] {10 - (r[0] * 148.5 + r[1] * 105), -20 - (r[3] * 148.5 + r[4] * 105),
                       500 - (r[6] * 148.5 + r[7] * 105)};
        BoardMarker[] board = Board();
        var markers = new Marker[12];
        for (int i = 0; i < 12; ++i) markers[i] = SeenOnBoard(r, t, camera, board[i], i);
        Pose pose = Pose.EstimateBoard(markers, board, camera);
        Check(pose != null, "a board pose for exact corners");
        if (pose == null) return;
        for (int i = 0; i < 9; ++i) Check(Math.Abs(pose.Rotation[i] - r[i]) < 1e-4, "board rotation element " + i);
        for (int i = 0; i < 3; ++i) Check(Math.Abs(pose.Translation[i] - t[i]) < 0.05, "board translation " + i);
        // Strangers and a marker read as another id of the board change little.
        var others = new Marker[14];
        Array.Copy(markers, others, 12);
        others[4] = SeenOnBoard(r, t, camera, board[4], 9);  // printed where 4 belongs, read as 9
        others[12] = SeenOnBoard(r, t, camera, board[0], -1);
        others[13] = SeenOnBoard(r, t, camera, board[1], 200);
        Pose kept = Pose.EstimateBoard(others, board, camera);
        Check(kept != null && kept.ReprojectionError < 0.01, "a misread marker is left out");
        var strangers = new Marker[3];
        for (int i = 0; i < 3; ++i) strangers[i] = SeenOnBoard(r, t, camera, board[i], 100 + i);
        Check(Pose.EstimateBoard(strangers, board, camera) == null, "no marker of the board, no pose");
        Check(Pose.EstimateBoard(new Marker[0], board, camera) == null, "no marker at all, no pose");
        BoardMarker[] twice = Board();
        twice[3].Id = 7;
        Throws<ArgumentException>(() => Pose.EstimateBoard(markers, twice, camera), "an id held twice");
        BoardMarker[] flat = Board();
        flat[2].Side = 0;
        Throws<ArgumentException>(() => Pose.EstimateBoard(markers, flat, camera), "a side of 0");
        Throws<ArgumentException>(() => Pose.EstimateBoard(markers, new BoardMarker[0], camera), "an empty board");
        Throws<ArgumentNullException>(() => Pose.EstimateBoard(markers, (BoardMarker[])null, camera), "no board");
        Throws<ArgumentNullException>(() => Pose.EstimateBoard(markers, (Board)null, camera), "no layout");
        Console.WriteLine("Board pose from exact corners: translation " + string.Join(",", pose.Translation) +
                          ", error " + pose.ReprojectionError + " px");
    }

    private static string Write(string folder, string name, string text)
    {
        string path = Path.Combine(folder, name);
        File.WriteAllText(path, text);
        return path;
    }

    private static string TemporaryFolder()
    {
        string folder = Path.Combine(Path.GetTempPath(), "ostrel-csharp-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(folder);
        return folder;
    }

    // Files.ReadBoard and Files.ReadCameraFile: the tools' two files read back,
    // and what is not such a file refused with the reason.
    private static void ToolFiles()
    {
        string folder = TemporaryFolder();
        try
        {
            BoardMarker[] expected = Board();
            var layout = new StringBuilder("{\"unit\": \"mm\", \"width\": 297, \"height\": 210, \"markers\": [");
            for (int i = 0; i < expected.Length; ++i)
                layout.Append((i > 0 ? ", " : "") +
                              string.Format(CultureInfo.InvariantCulture, "{{\"id\": {0}, \"x\": {1}, \"y\": {2}, \"side\": {3}}}",
                                            expected[i].Id, expected[i].X, expected[i].Y, expected[i].Side));
            layout.Append("]}");
            Board board = Files.ReadBoard(Write(folder, "board.json", layout.ToString()));
            Check(board.Unit == "mm" && board.Width == 297 && board.Height == 210, "the layout's unit and page");
            Check(board.Markers.Length == expected.Length, "the layout's twelve markers");
            for (int i = 0; i < Math.Min(board.Markers.Length, expected.Length); ++i)
                Check(board.Markers[i].Equals(expected[i]), "layout marker " + i + " read as written");
            Camera camera = Files.ReadCameraFile(Write(folder, "calib.json",
                "{\"width\": 640, \"height\": 480, \"fx\": 600.5, \"fy\": 610, \"cx\": 320.25, \"cy\": 240, " +
                "\"distortion\": [-0.2, 0.05], \"rms\": 0.08, \"coverage\": {\"reach\": 0.9}}"));
            Check(camera.Fx == 600.5 && camera.Fy == 610 && camera.Cx == 320.25 && camera.Cy == 240,
                  "the camera file's intrinsics");
            Check(camera.Distortion[0] == -0.2 && camera.Distortion[1] == 0.05 && camera.Distortion[2] == 0 &&
                  camera.Distortion[4] == 0, "the camera file's distortion, the missing terms zero");
            Board page = Files.ReadBoard(Write(folder, "plain.json", "{\"markers\": [{\"id\": 3, \"x\": 1, \"y\": 2, \"side\": 4}]}"));
            Check(page.Unit == "" && double.IsNaN(page.Width) && page.Markers.Length == 1, "a layout without unit or page");

            var junk = new[]
            {
                new[] {"board", "not json", "no JSON ("},
                new[] {"board", "[1, 2]", "no JSON object"},
                new[] {"board", "{\"markers\": []}", "no \"markers\" list"},
                new[] {"board", "{\"markers\": [{\"id\": 1, \"x\": 0, \"y\": 0}]}", "needs the numbers id, x, y and side"},
                new[] {"board", "{\"markers\": [{\"id\": 1, \"x\": \"0\", \"y\": 0, \"side\": 4}]}", "needs the numbers id, x, y and side"},
                new[] {"board", "{\"markers\": [{\"id\": 1.5, \"x\": 0, \"y\": 0, \"side\": 4}]}", "whole number from 0 to 255"},
                new[] {"board", "{\"markers\": [{\"id\": 256, \"x\": 0, \"y\": 0, \"side\": 4}]}", "whole number from 0 to 255"},
                new[] {"board", "{\"markers\": [{\"id\": 1, \"x\": 0, \"y\": 0, \"side\": 4}, {\"id\": 1, \"x\": 9, \"y\": 0, \"side\": 4}]}",
                       "id 1 is on the board twice"},
                new[] {"board", "{\"markers\": [{\"id\": 1, \"x\": 0, \"y\": 0, \"side\": -4}]}", "must be above 0"},
                new[] {"camera", "{\"fx\": 1, \"fy\": 1, \"cx\": 0}", "needs the numbers fx, fy, cx and cy"},
                new[] {"camera", "{\"fx\": 0, \"fy\": 1, \"cx\": 0, \"cy\": 0}", "must be above 0"},
                new[] {"camera", "{\"fx\": 1, \"fy\": 1, \"cx\": 0, \"cy\": 0, \"distortion\": [1, 2, 3, 4, 5, 6]}", "up to five numbers"},
                new[] {"camera", "{\"fx\": 1, \"fy\": 1, \"cx\": 0, \"cy\": 0, \"distortion\": [1, \"2\"]}", "up to five numbers"},
                new[] {"camera", "{\"fx\": 1, \"fy\": 1, \"cx\": 0, \"cy\": 0, \"distortion\": 0.1}", "up to five numbers"},
            };
            foreach (string[] c in junk)
            {
                string path = Write(folder, "file.json", c[1]);
                string refusal = null;
                try
                {
                    if (c[0] == "board")
                        Files.ReadBoard(path);
                    else
                        Files.ReadCameraFile(path);
                }
                catch (FormatException e)
                {
                    refusal = e.Message;
                }
                Check(refusal != null && refusal.StartsWith(path + ": ") && refusal.Contains(c[2]),
                      c[0] + " file " + c[1] + ": refused with \"" + c[2] + "\", not " + (refusal ?? "accepted"));
            }
            Throws<FileNotFoundException>(() => Files.ReadBoard(Path.Combine(folder, "missing.json")), "a missing file");
        }
        finally
        {
            Directory.Delete(folder, true);
        }
        Console.WriteLine("Tool files: the layout and the camera file read, junk refused");
    }

    // ostrel-marker's board picture and layout (OSTREL_MARKER_TOOL names the
    // tool): the markers found in the flat picture, seen face-on by a camera
    // centred on it, give the board's pose of its own place.
    private static void ToolBoardRoundTrip()
    {
        string tool = Environment.GetEnvironmentVariable("OSTREL_MARKER_TOOL");
        if (string.IsNullOrEmpty(tool))
        {
            Console.WriteLine("Board round trip left out: OSTREL_MARKER_TOOL names ostrel-marker (ctest sets it)");
            return;
        }
        string folder = TemporaryFolder();
        try
        {
            string picture = Path.Combine(folder, "board.png");
            var start = new ProcessStartInfo(tool, "--board 3x2 --size 80 --gap 6 \"" + picture + "\"");
            start.UseShellExecute = false;
            using (Process marker = Process.Start(start))
            {
                marker.WaitForExit();
                Check(marker.ExitCode == 0, "ostrel-marker --board ran");
            }
            Board board = Files.ReadBoard(Path.Combine(folder, "board.json"));
            Check(board.Unit == "px" && board.Markers.Length == 6, "the picture's layout: six markers in pixels");
            Frame frame = PackedRgb(picture);
            Marker[] found;
            using (var detector = new Detector())
                found = detector.Detect(frame.Pixels, frame.Width, frame.Height);
            Check(found.Length == 6, "the six markers found in the picture, not " + found.Length);
            double cx = board.Width / 2, cy = board.Height / 2;
            Pose pose = Pose.EstimateBoard(found, board, new Camera(1000, 1000, cx, cy));
            Check(pose != null, "a pose of the printed board");
            if (pose == null) return;
            for (int i = 0; i < 9; ++i)
                Check(Math.Abs(pose.Rotation[i] - (i % 4 == 0 ? 1 : 0)) < 1e-3, "face-on rotation element " + i);
            // The centre of pixel (i, j) is the layout's point (i + 0.5, j + 0.5).
            var truth = new[] {-0.5 - cx, -0.5 - cy, 1000};
            for (int i = 0; i < 3; ++i)
                Check(Math.Abs(pose.Translation[i] - truth[i]) < 1, "the board's place, translation " + i + ": " +
                                                                      pose.Translation[i] + " for " + truth[i]);
        }
        finally
        {
            Directory.Delete(folder, true);
        }
        Console.WriteLine("Board round trip: ostrel-marker's picture and layout give its own place");
    }

    private static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: DetectorTests.exe SAMPLE.png");
            return 2;
        }
        Frame rgb = PackedRgb(args[0]);
        ClassicFunctionsAgree(rgb);
        EveryFormatAgrees(rgb);
        NothingFoundLeavesOutputs();
        BadArgumentsThrow(rgb);
        Lifetime(rgb);
        ThreadsAgree(rgb);
        RecordLayouts();
        Markers(rgb);
        PoseFromCorners();
        BoardPose();
        ToolFiles();
        ToolBoardRoundTrip();
        Console.WriteLine(failures == 0 ? "all checks passed" : failures + " checks FAILED");
        return failures == 0 ? 0 : 1;
    }
}
