#!/usr/bin/perl
# Reads a screen dump of xwd (3 or 4 bytes a pixel) on standard input and writes
# the game's view of the world, the band between the message panel and the
# top panels of its 640 x 480 window at X Y on the screen, as RGB bytes.
#   xwd-world.pl X Y < screen.xwd > world.rgb
#   xwd-world.pl X Y stats < screen.xwd     prints "pixels black brightness"
use strict;
use warnings;

my ($left, $top, $mode) = (@ARGV, 'raw');
binmode STDIN;
binmode STDOUT;
local $/;
my $dump = <STDIN>;
my @h = unpack('N25', $dump);
my ($headerSize, $byteOrder, $bitsPerPixel, $bytesPerLine, $colours) = @h[0, 7, 11, 12, 19];
# xwd writes the screen of Xvfb at depth 24 with 32 bits a pixel, or packed
# in 24 once a GL program has run.
my $step = $bitsPerPixel / 8;
die "xwd-world: expected 3 or 4 bytes a pixel, lowest byte first\n" unless ($step == 3 || $step == 4) && $byteOrder == 0;
my $start = $headerSize + 12 * $colours;

# Rows 100 to 379 of the window from its top: 100 to 380 pixels above its
# bottom edge, where only map cells and figures are drawn.
my ($pixels, $black, $sum, $out) = (0, 0, 0, '');
for my $row (100 .. 379) {
    my $line = substr($dump, $start + ($top + $row) * $bytesPerLine + $step * $left, $step * 640);
    for my $x (0 .. 639) {
        my ($b, $g, $r) = unpack('C3', substr($line, $step * $x, 3));
        $out .= pack('C3', $r, $g, $b);
        $pixels++;
        $black++ if $r == 0 && $g == 0 && $b == 0;
        $sum += $r + $g + $b;
    }
}
if ($mode eq 'stats') {
    printf "%d %d %d\n", $pixels, $black, $sum / (3 * $pixels);
} else {
    print $out;
}
