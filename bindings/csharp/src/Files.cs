// The files of the command-line tools: a board's layout (board.json, from
// ostrel-marker --board) and the camera file (ostrel-calibrate --json).
//
// The framework's JSON reader (System.Runtime.Serialization.Json) turns a
// document into XML elements whose "type" attribute says what each value
// is; reading those elements lets every refusal say which value is wrong.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Runtime.Serialization.Json;
using System.Xml;
using System.Xml.Linq;

namespace Ostrel
{
    /// <summary>A printed board's layout: its markers, the unit of their
    /// coordinates ("mm" or "px", as the layout says; empty when it does not)
    /// and the page's width and height in that unit (NaN when not given).</summary>
    public sealed class Board
    {
        public readonly BoardMarker[] Markers;
        public readonly string Unit;
        public readonly double Width, Height;

        public Board(BoardMarker[] markers, string unit, double width, double height)
        {
            if (markers == null) throw new ArgumentNullException("markers");
            Markers = markers;
            Unit = unit ?? "";
            Width = width;
            Height = height;
        }
    }

    /// <summary>Reads the tools' files. A file that is not what it should be
    /// throws FormatException saying what is wrong; a missing file throws
    /// what File.OpenRead throws.</summary>
    public static class Files
    {
        /// <summary>The Board that the layout file at path describes. A file
        /// without markers, a marker without the numbers id, x, y and side, an
        /// id outside 0..MarkerIds - 1 or held twice, or a side not above 0 is
        /// refused.</summary>
        public static Board ReadBoard(string path)
        {
            XElement doc = Document(path, "board layout", "ostrel-marker --board");
            XElement list = Member(doc, "markers");
            if (list == null || Kind(list) != "array" || !list.Elements().Any())
                throw Problem(path, "not a board layout: no \"markers\" list");
            var seen = new HashSet<int>();
            var markers = new List<BoardMarker>();
            foreach (XElement m in list.Elements())
            {
                string which = "marker " + (markers.Count + 1) + " of the layout";
                double id, x, y, side;
                if (Kind(m) != "object" || !Number(m, "id", out id) || !Number(m, "x", out x) ||
                    !Number(m, "y", out y) || !Number(m, "side", out side))
                    throw Problem(path, which + " needs the numbers id, x, y and side");
                if (id != Math.Floor(id) || id < 0 || id >= NativeMethods.MarkerIds)
                    throw Problem(path, which + ": its id must be a whole number from 0 to " +
                                            (NativeMethods.MarkerIds - 1));
                if (!seen.Add((int)id))
                    throw Problem(path, which + ": id " + (int)id + " is on the board twice (each id once)");
                if (!(side > 0)) throw Problem(path, which + ": its side must be above 0");
                markers.Add(new BoardMarker((int)id, x, y, side));
            }
            XElement unit = Member(doc, "unit");
            double width, height;
            bool sized = Number(doc, "width", out width) & Number(doc, "height", out height);
            return new Board(markers.ToArray(), unit != null && Kind(unit) == "string" ? unit.Value : "",
                             sized ? width : double.NaN, sized ? height : double.NaN);
        }

        /// <summary>The Camera in the camera file at path (what ostrel-calibrate
        /// --json writes; it is for frames of the file's width and height). A
        /// file without the numbers fx, fy, cx and cy, with a focal length not
        /// above 0, or with more than five distortion terms is refused.</summary>
        public static Camera ReadCameraFile(string path)
        {
            XElement doc = Document(path, "camera file", "ostrel-calibrate --json");
            double fx, fy, cx, cy;
            if (!Number(doc, "fx", out fx) || !Number(doc, "fy", out fy) || !Number(doc, "cx", out cx) ||
                !Number(doc, "cy", out cy))
                throw Problem(path, "not a camera file: it needs the numbers fx, fy, cx and cy");
            if (!(fx > 0 && fy > 0)) throw Problem(path, "the camera's focal lengths fx and fy must be above 0");
            var distortion = new List<double>();
            XElement terms = Member(doc, "distortion");
            if (terms != null)
            {
                bool fits = Kind(terms) == "array" && terms.Elements().Count() <= 5;
                foreach (XElement k in fits ? terms.Elements() : Enumerable.Empty<XElement>())
                {
                    double value = 0;
                    fits = fits && Finite(k, out value);
                    distortion.Add(fits ? value : 0);
                }
                if (!fits)
                    throw Problem(path, "the camera's distortion is a list of up to five numbers: k1, k2, p1, p2, k3");
            }
            return new Camera(fx, fy, cx, cy, distortion.ToArray());
        }

        private static XElement Document(string path, string what, string writer)
        {
            if (path == null) throw new ArgumentNullException("path");
            XElement root;
            using (Stream file = File.OpenRead(path))
            using (XmlDictionaryReader reader = JsonReaderWriterFactory.CreateJsonReader(file,
                                                                                         XmlDictionaryReaderQuotas.Max))
            {
                try
                {
                    root = XElement.Load(reader);
                }
                catch (XmlException)
                {
                    throw Problem(path, "not a " + what + ": no JSON (" + writer + " writes one)");
                }
            }
            if (Kind(root) != "object") throw Problem(path, "not a " + what + ": no JSON object (" + writer + " writes one)");
            return root;
        }

        // The JSON type of an element: object, array, string, number, boolean or null.
        private static string Kind(XElement element)
        {
            XAttribute type = element.Attribute("type");
            return type == null ? "string" : type.Value;
        }

        private static XElement Member(XElement obj, string name)
        {
            return obj.Element(name);
        }

        private static bool Number(XElement obj, string name, out double value)
        {
            XElement member = Member(obj, name);
            value = 0;
            return member != null && Finite(member, out value);
        }

        private static bool Finite(XElement element, out double value)
        {
            value = 0;
            return Kind(element) == "number" &&
                   double.TryParse(element.Value, NumberStyles.Float, CultureInfo.InvariantCulture, out value) &&
                   !double.IsNaN(value) && !double.IsInfinity(value);
        }

        private static FormatException Problem(string path, string what)
        {
            return new FormatException(path + ": " + what);
        }
    }
}
