// A Java Swing text area on the test display; once it has the keyboard
// focus, its text goes out whole, through a file renamed into place, as it
// changes.
//   java SwingTextArea <file>
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import javax.swing.JFrame;
import javax.swing.JScrollPane;
import javax.swing.JTextArea;
import javax.swing.SwingUtilities;
import javax.swing.Timer;

public class SwingTextArea {
    public static void main(String[] args) throws Exception {
        final Path out = Paths.get(args[0]);
        final Path next = Paths.get(args[0] + ".new");
        SwingUtilities.invokeAndWait(() -> {
            JFrame frame = new JFrame("Kesto Swing text area");
            JTextArea area = new JTextArea(20, 60);
            frame.add(new JScrollPane(area));
            frame.pack();
            frame.setDefaultCloseOperation(JFrame.EXIT_ON_CLOSE);
            frame.setVisible(true);
            area.requestFocusInWindow();
            final String[] written = {null};
            new Timer(100, e -> {
                final String text = area.getText();
                if (text.equals(written[0]) || (written[0] == null && !area.isFocusOwner()))
                    return;
                try {
                    Files.write(next, text.getBytes(StandardCharsets.UTF_8));
                    Files.move(next, out, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
                    written[0] = text;
                } catch (Exception failed) {
                    System.err.println(failed);
                }
            }).start();
        });
    }
}
